#pragma once

#include "SuiteFixture.h"

// A suite database connected through db::Database under the alias Data_Base.
using DbFixture = SuiteFixture;
