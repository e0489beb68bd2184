#pragma once

#include <exception>

// Ends the current user command after its message has already been shown. The command wrapper swallows it;
// nothing reports it a second time.
class SilentAbort final : public std::exception
{
public:
    const char* what() const noexcept override { return "silent abort"; }
};
