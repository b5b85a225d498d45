// The handle of a window as it crosses the host interfaces: the address of
// the host's or the plug-in's QWidget. Host and plug-ins share one Qt, so the
// receiver may use it as a QWidget*; null stands for no window.
#pragma once

namespace ostrel {

using TWindowHandle = void*;

} // namespace ostrel
