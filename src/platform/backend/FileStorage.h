#pragma once

// Placeholder: the client interface is written with the embedded local backend.
class FileStorage
{
public:
    virtual ~FileStorage() = default;
};
