#pragma once

#include "platform/forms/form.h"

class Form3 : public Form {
public:
    Form3();
};
