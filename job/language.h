#pragma once
// The languages the front ends speak to their users (one home below the
// readings, which word their outcomes in either).

#include "base/language.h"
