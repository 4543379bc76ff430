#include "library_fixture.h"
