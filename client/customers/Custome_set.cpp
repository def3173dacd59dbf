#include "client/customers/Custome_set.h"
