#pragma once

// Placeholder: the client interface is written with the embedded local backend.
class Messaging
{
public:
    virtual ~Messaging() = default;
};
