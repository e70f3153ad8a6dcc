#pragma once

#include "platform/forms/form.h"

class Form2 : public Form {
public:
    Form2();
};
