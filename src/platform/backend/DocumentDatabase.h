#pragma once

// Placeholder: the client interface is written with the embedded local backend.
class DocumentDatabase
{
public:
    virtual ~DocumentDatabase() = default;
};
