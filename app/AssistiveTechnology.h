#pragma once
// Whether the desktop has an assistive technology (a screen reader, a magnifier...) switched on.
// Linux: the accessibility bus's status on the session bus (org.a11y.Bus, properties IsEnabled and
// ScreenReaderEnabled of org.a11y.Status), as toolkits read it. Windows: the system's screen
// reader flag. Elsewhere: never. Once the application object exists, UI thread.

namespace AssistiveTechnology {

bool active();

} // namespace AssistiveTechnology
