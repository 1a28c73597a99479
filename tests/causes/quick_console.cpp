// A console tool that ends at once with an exit code of its own, as an archiver does when it
// is started without arguments.
int main() {
    return 7;
}
