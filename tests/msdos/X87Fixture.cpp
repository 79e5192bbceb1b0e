// A DOS program that does floating point: the x87 check must refuse it.
extern "C" int ComMain() {
    volatile double part = 29;
    volatile double whole = 100;
    return int(part / whole * 100.0);
}
