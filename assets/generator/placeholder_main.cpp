// Stand-in until the real generator lands: writes nothing.
int main()
{
    return 0;
}
