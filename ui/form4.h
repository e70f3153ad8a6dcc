#pragma once

#include "platform/forms/form.h"

class Form4 : public Form {
public:
    Form4();
};
