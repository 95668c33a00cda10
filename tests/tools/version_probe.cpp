// A program with nothing but a version block, for the version reader's tests.
int main() {
    return 0;
}
