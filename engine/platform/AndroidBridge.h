#pragma once
// Static methods of the device's Java classes, called by class and method name with text
// arguments. A missing class or method, or a method that throws, is a JavaException.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bv {

class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AndroidBridge {
public:
    using Method = std::function<std::optional<std::string>(const std::vector<std::string>& args)>;

    // Returns the method's result as text (nothing for void methods or null).
    static std::optional<std::string> CallStatic(const std::string& javaClass, const std::string& method,
                                                 const std::vector<std::string>& args);
    // Where the device has no such class, the local build registers one of its own.
    static void RegisterStatic(const std::string& javaClass, const std::string& method, Method fn);
    static void UnregisterClass(const std::string& javaClass);
};

}  // namespace bv
