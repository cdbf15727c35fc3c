#include "pcpaie/scan.h"
