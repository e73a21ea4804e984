#pragma once

// Placeholder: the client interface is written with the embedded local backend.
class Functions
{
public:
    virtual ~Functions() = default;
};
