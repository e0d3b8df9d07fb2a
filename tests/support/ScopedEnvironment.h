#pragma once

#include <cstdlib>
#include <string>

namespace support {

/// Sets an environment variable during its lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : _name(name) { setenv(name, value.c_str(), 1); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() { unsetenv(_name); }

private:
    const char* _name;
};

} // namespace support
