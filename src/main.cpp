// Placeholder until the hosts land: runs nothing.
int main() { return 0; }
