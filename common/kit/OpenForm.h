#pragma once
// The one way a form is opened: created when opened, shown modally, deleted
// when closed. A form with a loader is shown only when it could read its data
// (it has told the user why not).
#include <QDialog>

namespace qxd {

template <class Form, class... Args> void openForm(QWidget* parent, bool (Form::*load)(), Args&&... args)
{
    auto* form = new Form(parent, std::forward<Args>(args)...);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (!load || (form->*load)())
        form->exec();
    else
        delete form;
}

template <class Form, class... Args> void openForm(QWidget* parent, Args&&... args)
{
    openForm<Form>(parent, static_cast<bool (Form::*)()>(nullptr), std::forward<Args>(args)...);
}

} // namespace qxd
