#pragma once

#include <string>

namespace pavo {

// Hears of every driver call of a check just before it is made and just after it returns,
// so that a call that crashes or never returns can be named.
class CallWatch {
public:
    virtual ~CallWatch() = default;
    // `call` is about to be made; `where` names its module or axis ("slot 0, AXIS-X"), or
    // is empty.
    virtual void Calling(const std::string& call, const std::string& where) = 0;
    virtual void Returned() = 0;
};

}  // namespace pavo
