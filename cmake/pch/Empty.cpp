// The precompiled headers' own file: it only makes the target that compiles them.
int main()
{
    return 0;
}
