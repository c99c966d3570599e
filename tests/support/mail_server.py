#!/usr/bin/python3
"""A real SMTP server on loopback for the mailer's tests.

Writes each message it accepts to DIR/<n>.eml (the content as received) and DIR/<n>.rcpt (the
envelope recipients, one a line). Prints "ready" once it listens; stops when standard input ends.
"""
import argparse
import logging
import ssl
import sys
import warnings
from pathlib import Path

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Store:
    def __init__(self, folder):
        self.folder = Path(folder)
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = self.folder / str(self.count)
        base.with_suffix(".eml").write_bytes(envelope.content)
        base.with_suffix(".rcpt").write_text("\n".join(envelope.rcpt_tos) + "\n")
        return "250 OK stored"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    logging.disable(logging.WARNING)
    warnings.simplefilter("ignore")

    context = None
    if args.tls != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok)

    options = dict(hostname="127.0.0.1", port=args.port)
    if args.tls == "starttls":
        options["tls_context"] = context
    elif args.tls == "implicit":
        options["ssl_context"] = context
    if args.user:
        # Over STARTTLS the server refuses AUTH before the handshake; with implicit TLS the whole
        # connection is encrypted, which aiosmtpd does not count as TLS for this rule.
        options.update(authenticator=authenticator, auth_required=True,
                       auth_require_tls=args.tls == "starttls")

    controller = Controller(Store(args.dir), **options)
    controller.start()
    print("ready", flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
