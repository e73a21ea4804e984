#pragma once

// Placeholder: the client interface is written with the embedded local backend.
class RemoteConfig
{
public:
    virtual ~RemoteConfig() = default;
};
