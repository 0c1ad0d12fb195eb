#pragma once
// The views over a view model take it as a plain QObject property from QML.
#include <QObject>
#include <QPointer>
#include <initializer_list>

/// Points `attached` at `viewModel` (a Model, anything else counts as none) and has `owner` run
/// `changed` on each of the model's `notifiers`. False when it was attached already.
template <typename Model, typename Owner>
bool attachViewModel(Owner* owner, QPointer<Model>& attached, QObject* viewModel,
                     std::initializer_list<void (Model::*)()> notifiers, void (Owner::*changed)()) {
    auto* model = qobject_cast<Model*>(viewModel);
    if (model == attached)
        return false;
    if (attached)
        QObject::disconnect(attached, nullptr, owner, nullptr);
    attached = model;
    if (model)
        for (auto notifier : notifiers)
            QObject::connect(model, notifier, owner, changed);
    return true;
}
