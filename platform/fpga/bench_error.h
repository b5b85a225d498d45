// EBenchError: the bench file, the state folder or their setting cannot be
// used; the message says what and where.
#pragma once

#include <stdexcept>

namespace ostrel::bench {

class EBenchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ostrel::bench
