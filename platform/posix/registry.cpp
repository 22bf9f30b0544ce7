// In progress.
#include "platform/platform.h"
