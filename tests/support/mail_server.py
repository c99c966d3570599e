#!/usr/bin/python3
"""A real SMTP server on loopback for the mailer's tests.

Writes each message it accepts to DIR/<n>.eml (the content as received), DIR/<n>.rcpt (the
envelope recipients, one a line) and DIR/<n>.json (the message as a mail reader decodes it).
Prints "ready" once it listens; stops when standard input ends.
"""
import argparse
import base64
import email
import email.policy
import json
import logging
import ssl
import sys
import warnings
from pathlib import Path

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def decoded(content):
    """The message as Python's mail reader sees it."""
    message = email.message_from_bytes(content, policy=email.policy.default)
    senders = message["From"].addresses if message["From"] else ()
    return {
        "from_name": senders[0].display_name if senders else None,
        "from_address": senders[0].addr_spec if senders else None,
        "to_fields": len(message.get_all("To", [])),
        "to": [a.addr_spec for field in message.get_all("To", []) for a in field.addresses],
        "subject": str(message["Subject"]),
        "transfer_encoding": str(message["Content-Transfer-Encoding"]),
        "body": message.get_content().replace("\r\n", "\n"),
        "defects": [str(d) for part in message.walk() for d in part.defects],
    }


class Store:
    def __init__(self, folder, user, token):
        self.folder = Path(folder)
        self.count = 0
        self.user = user
        self.token = token

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = self.folder / str(self.count)
        content = envelope.original_content
        base.with_suffix(".rcpt").write_text("\n".join(envelope.rcpt_tos) + "\n")
        record = decoded(content)
        record["mail_options"] = envelope.mail_options
        base.with_suffix(".json").write_text(json.dumps(record))
        # The .eml tells a test that the message is there: it comes last and whole.
        partial = base.with_suffix(".eml.part")
        partial.write_bytes(content)
        partial.rename(base.with_suffix(".eml"))
        return "250 OK stored"

    async def auth_XOAUTH2(self, server, args):
        """user=U^Aauth=Bearer T^A^A; a wrong token gets a challenge, then 535."""
        blob = args[1] if len(args) == 2 else await server.challenge_auth("")
        try:
            text = base64.b64decode(blob, validate=True).decode()
        except Exception:
            text = ""
        if text == f"user={self.user}\x01auth=Bearer {self.token}\x01\x01":
            return AuthResult(success=True, auth_data=self.user)
        await server.challenge_auth(json.dumps({"status": "401", "schemes": "bearer"}))
        return AuthResult(success=False, handled=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--token", help="offer XOAUTH2 and take this access token")
    parser.add_argument("--mechanisms", help="the AUTH mechanisms to offer, comma-separated")
    parser.add_argument("--seven-bit", action="store_true",
                        help="no 8BITMIME: the server refuses a message with 8-bit data")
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
        # Not "handled": the server itself answers a refusal with its 535.
        return AuthResult(success=ok, handled=False)

    options = dict(hostname="127.0.0.1", port=args.port, decode_data=args.seven_bit)
    offered = {"LOGIN", "PLAIN"} | ({"XOAUTH2"} if args.token else set())
    if args.mechanisms:
        offered &= set(args.mechanisms.split(","))
    options["auth_exclude_mechanism"] = {"LOGIN", "PLAIN", "XOAUTH2"} - offered
    if args.tls == "starttls":
        options["tls_context"] = context
    elif args.tls == "implicit":
        options["ssl_context"] = context
    if args.user:
        # Over STARTTLS the server refuses AUTH before the handshake; with implicit TLS the whole
        # connection is encrypted, which aiosmtpd does not count as TLS for this rule.
        options.update(authenticator=authenticator, auth_required=True,
                       auth_require_tls=args.tls == "starttls")

    controller = Controller(Store(args.dir, args.user, args.token), **options)
    controller.start()
    print("ready", flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
