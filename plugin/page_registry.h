// TPageRegistry: the module's preferences pages, a sorted list of page names
// (compared without regard to case), each with the form class that
// implements it.
#pragma once

#include "common/com/wide_string.h"
#include "plugin/options_form.h"

#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

using TOptionsFormFactory = std::function<std::unique_ptr<TOptionsForm>()>;

class TPageRegistry {
public:
    // A second registration of a name is ignored.
    void Register(const WideString& name, TOptionsFormFactory factory);
    int Count() const { return static_cast<int>(pages_.size()); }
    // Throws std::out_of_range outside 0..Count-1.
    const WideString& Name(int index) const;
    // A new form of the named page, without owner; null for an unknown name.
    std::unique_ptr<TOptionsForm> Create(const WideString& name) const;

private:
    struct TPage {
        WideString Name;
        TOptionsFormFactory Factory;
    };
    std::vector<TPage> pages_;
};

} // namespace ostrel
