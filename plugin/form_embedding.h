// How a plug-in form sits in a window the host supplies: without border,
// filling it; withdrawn, its own window is destroyed and it is hidden.
#pragma once

#include "api/host/window_handle.h"

#include <QWidget>
#include <cstdint>

namespace ostrel {

// parent null withdraws the form.
void EmbedForm(QWidget* form, TWindowHandle parent);
void FormBounds(const QWidget* form, int32_t* left, int32_t* top, int32_t* width, int32_t* height);

} // namespace ostrel
