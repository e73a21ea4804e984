#pragma once

// Placeholder: the client interface is written with the embedded local backend.
class GoogleSignIn
{
public:
    virtual ~GoogleSignIn() = default;
};
