"""What the stand-in chat windows received: they append every message they
send to a log, one JSON object a line."""
import json

from waiting import until

QQ_GROUPS = ['禾风测试一群', '禾风测试二群']
WECHAT_CHAT = '禾风测试微信'
ALL_CHATS = QQ_GROUPS + [WECHAT_CHAT]
# How long a chat window may take to handle the keys it was sent: the
# completion call goes out as the last key does, and the stand-in's Send
# button (a GTK button worked by its mnemonic) clicks some 250 ms later.
CHAT_SETTLE_SECONDS = 5


class ChatLog:
    def __init__(self, path):
        self.path = path

    def messages(self):
        try:
            with open(self.path, encoding='utf-8') as lines:
                return [json.loads(line) for line in lines if line.strip()]
        except (OSError, ValueError):
            return []

    def per_chat(self):
        counts = {}
        for message in self.messages():
            if message.get('sent'):
                counts[message.get('title')] = counts.get(message.get('title'), 0) + 1
        return counts

    def since(self, baseline):
        """The texts each chat sent after it had sent baseline[chat]."""
        texts = {}
        for message in self.messages():
            if message.get('sent'):
                texts.setdefault(message.get('title'), []).append(message['sent'])
        return {title: sent[baseline.get(title, 0):] for title, sent in texts.items()}

    def total(self):
        return sum(self.per_chat().values())

    def counts_when(self, enough):
        """The messages per chat once enough(counts) holds, or when the
        windows have had their time."""
        until(lambda: enough(self.per_chat()), CHAT_SETTLE_SECONDS)
        return self.per_chat()
