#include "dbf/dbf.h"
