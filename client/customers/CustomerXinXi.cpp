#include "client/customers/CustomerXinXi.h"
