// Errors raised by the data-access layer. Messages are UTF-8 and meant to be shown as they stand.
#pragma once

#include <stdexcept>

namespace store {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A statement outside the small dialect the layer runs; the message quotes the statement.
class UnsupportedStatement : public Error {
public:
    using Error::Error;
};

// A LIKE pattern the engine refuses, such as an unclosed "[".
class InvalidLikePattern : public Error {
public:
    using Error::Error;
};

}  // namespace store
