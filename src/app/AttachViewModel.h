#pragma once
// The views over a TrendsViewModel take it as a plain QObject property from QML.
#include "viewmodels/TrendsViewModel.h"
#include <QPointer>

/// Points `attached` at `viewModel` (a TrendsViewModel, anything else counts as none) and has
/// `owner` emit `changed` on each of its trendsChanged. False when it was attached already.
template <typename Owner>
bool attachTrends(Owner* owner, QPointer<TrendsViewModel>& attached, QObject* viewModel,
                  void (Owner::*changed)()) {
    auto* trends = qobject_cast<TrendsViewModel*>(viewModel);
    if (trends == attached)
        return false;
    if (attached)
        QObject::disconnect(attached, nullptr, owner, nullptr);
    attached = trends;
    if (trends)
        QObject::connect(trends, &TrendsViewModel::trendsChanged, owner, changed);
    return true;
}
