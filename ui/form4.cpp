#include "ui/form4.h"

Form4::Form4() = default;
