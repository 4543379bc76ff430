// What the Win32 backend tells the user of a failed binding of hid.dll: a message box with
// these words, or nothing. Plain data, so that every build's tests can read it.
#pragma once

#include <optional>

#include "hid_platform.h"

namespace tessel::platform {

struct BindingMessage {
    const char* text;
    const char* caption;
};

constexpr std::optional<BindingMessage> binding_message(Binding binding) {
    switch (binding) {
    case Binding::library_missing:
        return BindingMessage{"Error at Load 'hid.dll'", "ERRR"};
    case Binding::attributes_entry_missing:
        return BindingMessage{"Error at HidD_GetAttributes", "ERR"};
    case Binding::class_entry_missing:
        return BindingMessage{"Error at HidD_GetHidGuid", "ERR"};
    case Binding::bound:
    case Binding::other_entry_missing:
    case Binding::stack_unavailable:
        break;
    }
    return std::nullopt;
}

}  // namespace tessel::platform
