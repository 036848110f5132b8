#pragma once

#include "forms/dialogs/TF_PesquisaGlobal.h"
#include "forms/dialogs/TF_PesquisaGlobal2.h"
#include "forms/dialogs/TF_PesquisaGlobal5.h"
#include "forms/dialogs/TF_PesquisaGlobal5Report.h"

// The shared search dialogs, created once at library load and reused by every
// field with a search button (F3); freed by LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
