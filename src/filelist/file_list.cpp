#include "filelist/file_list.h"
// The list operations arrive with the conversion job.
