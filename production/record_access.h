// Short forms for reading record fields through their interfaces: a failing
// status becomes an EStatusError.
#pragma once

#include "common/com/guard.h"
#include "common/com/wide_string.h"

#include <string>

namespace ostrel {

// record is a pointer or ComPtr to an interface that has the getter.
template <class P, class I, class Value>
Value Field(const P& record, HResult (I::*getter)(Value*)) {
    Value value{};
    I* typed = &*record;
    CheckStatus((typed->*getter)(&value), "record field");
    return value;
}

template <class P, class I> WideString Text(const P& record, HResult (I::*getter)(WideString*)) {
    return Field(record, getter);
}

template <class P, class I> std::string Utf8(const P& record, HResult (I::*getter)(WideString*)) {
    return Text(record, getter).ToUtf8();
}

} // namespace ostrel
