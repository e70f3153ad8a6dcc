#include "ui/form3.h"

Form3::Form3() = default;
