"""Prints the folder where this interpreter looks for packages under the
install prefix given (cmake --install's, when BIMIX_PYTHON_INSTALL_DIR is
not set):

    python3 site_folder.py PREFIX

the user's site folder for the user base (~/.local), the site folder of the
prefix that the interpreter searches (Debian: /usr/lib/python3/dist-packages
for /usr, /usr/local/lib/python3.X/dist-packages for /usr/local), and for
any other prefix the interpreter's own scheme for it (lib/python3.X/site-packages),
which it searches once PYTHONPATH names it."""

import os
import site
import sys
import sysconfig


def main():
    prefix = os.path.abspath(sys.argv[1])
    if site.ENABLE_USER_SITE is not False and prefix == os.path.abspath(site.getuserbase()):
        print(site.getusersitepackages())
        return
    for folder in site.getsitepackages():
        if os.path.abspath(folder).startswith(prefix.rstrip("/") + "/lib/"):
            print(folder)
            return
    scheme = "posix_prefix" if "posix_prefix" in sysconfig.get_scheme_names() else sysconfig.get_default_scheme()
    print(sysconfig.get_path("platlib", scheme, vars={"base": prefix, "platbase": prefix}))


main()
