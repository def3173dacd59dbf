#include "client/customers/SelectCustomer.h"
