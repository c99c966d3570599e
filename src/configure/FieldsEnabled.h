#pragma once

class QWidget;

// Disables or re-enables every input control and label of a window while a transfer runs. A
// control that was already disabled by its own setting is marked (property "Tag" = "no") and
// stays disabled when the window is enabled again. With enable false and hourglass true the
// window shows the busy pointer.
void FieldsEnabled(QWidget *form, bool enable, bool hourglass);
