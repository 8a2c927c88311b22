// Compiles the precompiled headers that the unit libraries and the test binaries reuse.
int vorquellPchDonor()
{
    return 0;
}
