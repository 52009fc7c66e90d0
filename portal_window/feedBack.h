#pragma once

// What a portal view controller calls back on the object that owns it.
class feedBack {
public:
    virtual ~feedBack() = default;
    virtual void output() = 0;
};
