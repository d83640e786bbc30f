#include "job/conversion_worker.h"
// The worker arrives with the conversion spine.
