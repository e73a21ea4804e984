#pragma once

// Placeholder: the client interface is written with the embedded local backend.
class Auth
{
public:
    virtual ~Auth() = default;
};
