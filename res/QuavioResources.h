// This program's resources: the dialog templates, the accelerator table and the icons.
#pragma once

// Registers them all with the platform layer; call once before the first window is made (any
// later call does nothing). The call is explicit because self-registering objects in a static
// library are dropped by the linker when nothing refers to them.
void QuavioRegisterResources();

// Each resource file's own part of the registration.
void QuavioRegisterDialogs();
void QuavioRegisterAccelerators();
void QuavioRegisterIcons();
