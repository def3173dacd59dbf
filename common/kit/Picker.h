#pragma once
// One call for every picker: shows it modally and returns the chosen row, or
// nothing when it was closed without a choice. The pickers report a choice
// through DialogConfirmed; it is tested and reset here only.
//
//     if (const auto department = pick<TfrmSelect_Depart>(this))
//         LabeledEdit2->setText(department->name);
#include "common/data/LoginState.h"

#include <optional>
#include <utility>

class QWidget;

namespace qxd {

// P is a dialog with a constructor (QWidget* parent, args...), a type Choice
// and a member Choice choice() const.
template <class P, class... Args> std::optional<typename P::Choice> pick(QWidget* parent, Args&&... args)
{
    DialogConfirmed = false;
    P picker(parent, std::forward<Args>(args)...);
    picker.exec();
    if (!std::exchange(DialogConfirmed, false))
        return std::nullopt;
    return picker.choice();
}

} // namespace qxd
