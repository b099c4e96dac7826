#pragma once
#include "a/other.h"
#include "b/b.h"
#include <d/d.h>
