// The platform layer in one include, as the framework's main header.
#pragma once

#include "AfxString.h"
#include "AfxTypes.h"
#include "Controls.h"
#include "Dc.h"
#include "Dialog.h"
#include "DropFiles.h"
#include "FileDialog.h"
#include "Ime.h"
#include "Menu.h"
#include "MsgBox.h"
#include "WinApp.h"
#include "WinDefs.h"
#include "Wnd.h"
